function LabelText: String;
var
  L: TkwTestLabel;
begin
  L := TkwTestLabel.Create(0);
  L.Caption := 'Total';
  L.UserName := 'Label7';
  Result := L.Caption + ' ' + L.UserName + ' ' + L.ClassName;
  L.Free;
end;
// expect: Total Label7 TkwTestLabel
