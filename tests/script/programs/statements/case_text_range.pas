// A range between texts holds the texts between its bounds.
function F: Integer;
var s: String;
    y: Integer;
begin
  y := 0;
  s := 'b';
  case s of 'a'..'c': y := 1; end;
  s := 'x';
  case s of 'a'..'c': y := y + 10; else y := y + 100; end;
  Result := y;
end;
// expect: 101
