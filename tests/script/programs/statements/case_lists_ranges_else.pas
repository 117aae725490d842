function F: Integer;
var x, y, total: Integer;
begin
  total := 0;
  for x := 3 to 7 do
  begin
    case x of
      1, 3: y := 1;
      5..6: y := 2;
      7: begin y := 4; end;
    else y := 3;
    end;
    total := total * 10 + y;
  end;
  Result := total;
end;
// expect: 13224
