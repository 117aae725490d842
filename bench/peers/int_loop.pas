procedure IntLoop;
var
  i: Integer;
  x: Int64;
begin
  x := 0;
  for i := 1 to @N@ do
    x := x + i;
  ShowMessage(Int64ToStr(x));
end;
