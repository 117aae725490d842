function Styles: Integer;
var
  F: TFont;
begin
  F := TFont.Create;
  F.Bold := True;
  F.Underline := True;
  F.Italic := False;
  Result := 0;
  if F.Bold then Result := Result + 1;
  if F.Underline then Result := Result + 2;
  if F.Italic then Result := Result + 4;
  if not F.Normal then Result := Result + 8;
  // False changes nothing; True clears every style.
  F.Normal := False;
  if F.Bold and F.Underline then Result := Result + 16;
  F.Strikeout := True;
  F.Normal := True;
  if F.Normal and not F.Bold and not F.Underline and not F.Strikeout then Result := Result + 32;
  F.Free;
end;
// expect: 59
