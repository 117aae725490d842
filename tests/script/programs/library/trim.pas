function F: String;
begin
  Result := '[' + Trim('  a b  ') + '][' + TrimLeft('  a b  ') + '][' + TrimRight('  a b  ') + '][' + Trim(Chr(9) + 'a' + Chr(10) + Chr(32)) + ']';
end;
// expect: [a b][a b  ][  a b][a]
