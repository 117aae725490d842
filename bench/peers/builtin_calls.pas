procedure BuiltinCalls;
var
  i, n: Integer;
  s: String;
begin
  n := 0;
  for i := 1 to @N@ do
  begin
    s := IntToStr(i);
    n := n + Length(s);
  end;
  ShowMessage(IntToStr(n));
end;
