// Only a variant of Boolean type counts as True.
function F: Integer;
var v: Variant;
    y: Integer;
begin
  v := 1;
  if v then y := 1 else y := 2;
  v := True;
  if v then y := y * 10 + 1 else y := y * 10 + 2;
  Result := y;
end;
// expect: 21
