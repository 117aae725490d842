// After a unary operand the loose minus stays inside the right side of *: 3 * (-a - -2).
function F: Integer;
var a: Integer;
begin
  a := -4;
  Result := 3 * -a - -2;
end;
// expect: 18
