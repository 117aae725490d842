function F: Integer;
begin
  Result := 2 + 3 * 4;
end;
// expect: 14
