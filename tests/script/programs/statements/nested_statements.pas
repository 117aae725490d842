// Statements nest in every body; a dangling else belongs to the nearest if.
function F: Integer;
var i, j, x, y: Integer;
begin
  y := 0;
  for i := 1 to 4 do
    case i of
      1: if i = 1 then if i = 2 then y := y + 1000 else y := y + 1;
      2: begin
           j := 0;
           while j < 3 do
           begin
             j := j + 1;
             y := y + 10;
           end;
         end;
      3: repeat
           y := y + 100;
           x := 1;
         until x = 1;
    else
      if i = 4 then for j := 1 to 2 do y := y + 1000 else y := 0;
    end;
  Result := y;
end;
// expect: 2131
