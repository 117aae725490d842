procedure P;
begin
  x := 'one
  y := 2147483648;
end;
// expect error: 10 3:7 Parser error.
// expect error: 10 4:7 Parser error.
