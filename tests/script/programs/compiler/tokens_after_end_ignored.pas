function F: Integer;
begin
  Result := 2;
end;
these words are never read
// expect: 2
