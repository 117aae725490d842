function F: Integer;
begin
  Result := 10 - 4 - 3;
end;
// expect: 3
