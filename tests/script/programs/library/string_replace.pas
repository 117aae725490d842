function F: String;
begin
  Result := StringReplace('a-b-c-d', '-', '+', False) + '|' + StringReplaceAll('a-b-c-d', '-', '+', False) + '|' + StringReplace('aXbxc', 'x', '_', True) + '|' + StringReplaceAll('aXbxc', 'x', '_', True) + '|' + StringReplaceAll('aXbxc', 'x', '_', False) + '|' + StringReplaceAll('abc', '', '_', False);
end;
// expect: a+b-c-d|a+b+c+d|a_bxc|a_b_c|aXb_c|abc
