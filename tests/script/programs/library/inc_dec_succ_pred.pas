// 32-bit arithmetic that wraps.
function F: String;
var x, y: Integer;
begin
  x := 2147483647;
  Inc(x);
  y := 5;
  Dec(y);
  Result := IntToStr(x) + '|' + IntToStr(y) + '|' + IntToStr(Succ(2147483647)) + '|' + IntToStr(Pred(Succ(2147483647))) + '|' + IntToStr(Succ(-1)) + IntToStr(Pred(1));
end;
// expect: -2147483648|4|-2147483648|2147483647|00
