import sys


class Label:
    def __init__(self):
        self.Tag = 0


n = int(sys.argv[1]) if len(sys.argv) > 1 else 1000000
label1 = Label()
for i in range(1, n + 1):
    label1.Tag = label1.Tag + 1
print(label1.Tag)
