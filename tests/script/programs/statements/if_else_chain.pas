// Exactly one branch of an else-if chain runs.
function F: Integer;
var x, y, total: Integer;
begin
  total := 0;
  for x := 1 to 3 do
  begin
    y := 0;
    if x = 1 then y := y + 1 else if x = 2 then y := y + 2 else y := y + 3;
    total := total * 10 + y;
  end;
  Result := total;
end;
// expect: 123
