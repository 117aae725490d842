function Drawing: Integer;
var
  P: TPen;
  B: TBrush;
begin
  P := TPen.Create;
  B := TBrush.Create;
  // The pen publishes Width, so the published member serves it, writable.
  P.Width := 3;
  P.Style := psDash;
  P.Mode := pmNot;
  B.Style := bsClear;
  Result := P.Width;
  if (P.Style = psDash) and (P.Mode = pmNot) and (B.Style = bsClear) and (B.Bitmap = nil) then
    Result := Result + 10;
  P.Free;
  B.Free;
end;
// expect: 13
