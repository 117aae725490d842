// A for loop after else needs a block.
function F: Integer;
var i, y: Integer;
begin
  y := 0;
  if y > 0 then y := 100 else
  begin
    for i := 1 to 4 do y := y + 1;
  end;
  Result := y;
end;
// expect: 4
