function F: String;
begin
  Result := FloatToStr(ArcTan(1) * 4) + '|' + FloatToStr(Cos(0)) + FloatToStr(Cosh(0)) + FloatToStr(Sin(0)) + FloatToStr(Tan(0)) + FloatToStr(Tanh(0)) + '|' + FloatToStr(Cotan(1)) + '|' + FloatToStr(Exp(1)) + '|' + FloatToStr(Ln(Exp(2))) + '|' + FloatToStr(Sqr(1.5)) + '|' + FloatToStr(Sqrt(2)) + '|' + FloatToStr(Power(2, 0.5)) + FloatToStr(Power(0, 0)) + '|' + FloatToStr(IntPower(2, 10)) + ' ' + FloatToStr(IntPower(2, -2)) + ' ' + FloatToStr(IntPower(-3, 3));
end;
// expect: 3.14159265358979|11000|0.642092615934331|2.71828182845905|2|2.25|1.4142135623731|1.41421356237311|1024 0.25 -27
