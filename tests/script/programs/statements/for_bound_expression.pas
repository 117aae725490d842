// A bound may not start with a sign, but may be an expression that starts with a number.
function F: Integer;
var i, y: Integer;
begin
  y := 0;
  for i := 0 - 1 to 3 do y := y + 1;
  Result := i * 100 + y;
end;
// expect: 405
