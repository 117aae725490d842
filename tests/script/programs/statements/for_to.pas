function F: Integer;
var i, y, n: Integer;
begin
  y := 0;
  for i := 1 to 3 do y := y + 1;
  Result := i * 100 + y;
end;
// expect: 403
