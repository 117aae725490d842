function F: Boolean;
var x, y: Integer;
begin
  Result := x > 0 and y > 0;
end;
// expect error: 1 4:2 Incompatible types.
