function F: Integer;
begin
  Result := 3.7;
end;
// expect: 3
