// A case statement ends with "end" and ";" even before the end of a block.
procedure P;
var x, y: Integer;
begin
  case x of
    1: y := 1;
  end
end;
// expect error: -1 8:0 Expected: ';', but found 'end' instead.
