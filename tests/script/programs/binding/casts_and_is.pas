function Checks: Boolean;
var
  L: TkwTestLabel;
  O: TObject;
begin
  L := TkwTestLabel.Create(0);
  L.Caption := 'x';
  O := L;
  Result := (O is TkwTestLabel) and (O = L) and (TkwTestLabel(O).Caption = 'x') and ((O as TkwTestLabel) = L);
  L.Free;
end;
// expect: True
