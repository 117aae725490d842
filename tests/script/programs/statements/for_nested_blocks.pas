function F: Integer;
var i, j, y: Integer;
begin
  y := 0;
  for i := 1 to 3 do
    for j := 1 to i do
    begin
      y := y + 1;
    end;
  Result := y;
end;
// expect: 6
