function F: String;
begin
  Result := StringOfChar('x', 3) + '|' + StringOfChar('x', 0) + '|' + StringOfChar('x', -2) + '|';
end;
// expect: xxx|||
