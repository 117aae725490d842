procedure P;
var x: Integer;
begin
  x := 1;;
end;
// expect error: -1 4:9 Expected: identifier, type, '(', 'begin', 'case', 'end', 'for', 'if', 'repeat' or 'while', but found ';' instead.
