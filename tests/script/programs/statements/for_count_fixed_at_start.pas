// Neither a changed bound nor an assignment to the variable changes the number of rounds.
function F: Integer;
var i, n, y: Integer;
begin
  n := 3;
  y := 0;
  for i := 1 to n do
  begin
    n := 10;
    i := 100;
    y := y + 1;
  end;
  Result := i * 100 + y;
end;
// expect: 403
