function F: String;
begin
  Result := IntToStr(Length('abc')) + IntToStr(Length('')) + '|' + IntToStr(Pos('c', 'abcabc')) + IntToStr(Pos('C', 'abc')) + IntToStr(Pos('', 'abc'));
end;
// expect: 30|300
