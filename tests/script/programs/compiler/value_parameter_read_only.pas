// A value parameter cannot be assigned: the assignment has no effect.
function F(a: Integer; var b: Integer): Integer;
begin
  a := 5;
  b := 6;
  Result := a + b;
end;
// expect: 6
