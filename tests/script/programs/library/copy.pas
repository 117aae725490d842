function F: String;
begin
  Result := Copy('abcdef', 2, 3) + '|' + Copy('abc', 0, 2) + '|' + Copy('abc', 2, 100) + '|' + Copy('abc', 4, 1) + '|' + Copy('abc', 1, 0) + '|' + Copy('abc', 2147483647, 2147483647);
end;
// expect: bcd|ab|bc|||
