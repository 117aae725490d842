procedure PropertyAccess;
var
  i: Integer;
begin
  for i := 1 to @N@ do
    Label1.Tag := Label1.Tag + 1;
  ShowMessage(IntToStr(Label1.Tag));
end;
