procedure FloatLoop;
var
  i: Integer;
  f: Double;
begin
  f := 0.0;
  for i := 1 to @N@ do
    f := f * 1.0000001 + 0.5;
  ShowMessage(FloatToStr(f));
end;
