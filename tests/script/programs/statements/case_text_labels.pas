// Text labels compare case-sensitively.
function F: Integer;
var s: String;
    y: Integer;
begin
  s := 'ABC';
  case s of
    'abc': y := 1;
    'ABC': y := 2;
  end;
  s := 'abc';
  case s of
    'abc': y := y * 10 + 1;
  end;
  Result := y;
end;
// expect: 21
