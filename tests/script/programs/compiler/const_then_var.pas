function F: Integer;
const k = 4;
var v: Integer;
begin
  v := k;
  Result := v * v
end;
// expect: 16
