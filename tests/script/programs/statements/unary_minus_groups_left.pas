// A loose operator before a unary one applies to everything on its left: (a + -b) * c.
function F: Integer;
var a, b, c: Integer;
begin
  a := 1;
  b := 2;
  c := 3;
  Result := a + -b * c;
end;
// expect: -3
