function F: Integer;
begin
  Result := 2 * (3 + 4 * 5 - 6);
end;
// expect: 34
