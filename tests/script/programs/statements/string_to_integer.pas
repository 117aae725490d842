function F: Integer;
begin
  Result := 'abc';
end;
// expect error: 1 3:2 Incompatible types.
