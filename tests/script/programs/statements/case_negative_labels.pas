// Negative labels keep their value on every run of the same compiled program.
function F: Integer;
var x, y, total: Integer;
begin
  total := 0;
  for x := 0 - 4 to 0 do
  begin
    y := 9;
    case x of
      -1: y := 1;
      -3..-2: y := 2;
      0: y := 0;
    end;
    total := total * 10 + y;
  end;
  Result := total;
end;
// expect: 92210
