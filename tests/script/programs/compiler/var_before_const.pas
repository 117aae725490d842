procedure P;
var x: Integer;
const y = 1;
begin end;
// expect error: -1 3:0 Expected: 'begin', but found 'const' instead.
