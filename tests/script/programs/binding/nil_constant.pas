function Nothing: Boolean;
var
  O: TObject;
begin
  O := nil;
  Result := (O = nil) and not (O is TObject) and (nil = O);
end;
// expect: True
