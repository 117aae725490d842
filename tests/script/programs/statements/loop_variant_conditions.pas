// A loop condition that gives a variant counts when the variant holds a Boolean; any other answer
// ends the loop.
function F: Integer;
var v: Variant;
    x: Integer;
begin
  x := 0;
  v := True;
  while v do
  begin
    x := x + 1;
    if x >= 3 then v := False;
  end;
  repeat
    x := x + 10;
    v := x > 50;
  until v;
  v := 0;
  repeat
    x := x + 100;
  until v;
  Result := x;
end;
// expect: 153
