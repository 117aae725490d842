procedure StringBuild;
var
  i: Integer;
  s: String;
begin
  s := '';
  for i := 1 to @N@ do
    s := s + 'x';
  ShowMessage(IntToStr(Length(s)));
end;
