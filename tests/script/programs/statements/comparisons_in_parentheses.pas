function F: Boolean;
var x, y: Integer;
begin
  x := 1;
  y := 2;
  Result := (x > 0) and (y > x);
end;
// expect: True
