// RGB takes the low byte of each part; Chr the low 16 bits.
function F: String;
begin
  Result := IntToHex(255, 4) + '|' + IntToHex(-1, 2) + '|' + IntToStr(RGB(256, 1, 2)) + '|' + IntToStr(RGB(255, 0, 0)) + '|' + IntToStr(Ord('A')) + '|' + Chr(66) + Chr(65603);
end;
// expect: 00FF|FFFFFFFF|131328|255|65|BC
