function F: Integer;
var x: Integer;
begin
  x := 0;
  while x < 10 do x := x + 1;
  Result := x;
end;
// expect: 10
