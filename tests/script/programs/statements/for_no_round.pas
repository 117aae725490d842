function F: Integer;
var i, y: Integer;
begin
  y := 0;
  for i := 5 to 1 do y := y + 1;
  Result := i * 100 + y;
end;
// expect: 500
