object Form1: TForm1
  Left = 192
  Top = 107
  Width = 320
  Height = 200
  Caption = 'Form1'
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  PixelsPerInch = 96
  TextHeight = 13
  object Button1: TButton
    Left = 24
    Top = 24
    Width = 75
    Height = 25
    Caption = 'Button1'
    TabOrder = 0
    OnClick = Button1Click
  end
  object Label1: TLabel
    Left = 24
    Top = 64
    Width = 32
    Height = 13
    Caption = 'Label1'
  end
end
