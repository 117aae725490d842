procedure P;
begin
  y := 1;
end;
// expect error: 11 3:2 Undeclared identifier: 'y'.
