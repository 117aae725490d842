// Only a simple statement, a block or "if" may follow else.
procedure P;
var i, y: Integer;
begin
  if y > 0 then y := 1 else for i := 1 to 4 do y := y + 1;
end;
// expect error: -1 5:28 Expected: identifier, number, string, type, '(', '-', '+', 'begin', 'if' or 'not', but found 'for' instead.
