function Bitmaps: Boolean;
var
  G: TGraphic;
  P: TPicture;
begin
  // The graphic's constructor makes the class that the script names.
  G := TBitmap.Create;
  G.Transparent := True;
  Result := (G is TBitmap) and G.Empty and G.Transparent and (G.Width = 0);
  G.Free;
  P := TPicture.Create;
  Result := Result and (P.Bitmap = nil) and (P.Graphic = nil) and (P.Height = 0);
  P.Free;
end;
// expect: True
