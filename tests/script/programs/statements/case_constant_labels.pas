// A label that names a constant matches like its value; a minus before the name negates it.
function F: Integer;
const Five = 5;
var x, y, total: Integer;
begin
  total := 0;
  for x := 0 - 5 to 5 do
  begin
    y := 0;
    case x of
      Five: y := 1;
      -Five: y := 2;
    end;
    total := total + y;
  end;
  Result := total * 100 + Five;
end;
// expect: 305
