import sys
n = int(sys.argv[1]) if len(sys.argv) > 1 else 10000000
f = 0.0
for i in range(1, n + 1):
    f = f * 1.0000001 + 0.5
print(f)
