<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>CLog</name>
    <message>
        <source>日志写入失败：%1</source>
        <translation>Log writing failed: %1</translation>
    </message>
    <message>
        <source>日志恢复</source>
        <translation>Log writing works again</translation>
    </message>
</context>
<context>
    <name>ChannelItem</name>
    <message>
        <source>关</source>
        <translation>Off</translation>
    </message>
    <message>
        <source>通道:</source>
        <translation>Channel:</translation>
    </message>
    <message>
        <source>光强:</source>
        <translation>Intensity:</translation>
    </message>
    <message>
        <source>开</source>
        <translation>On</translation>
    </message>
    <message>
        <source>挡板开关 </source>
        <translation>Shutter </translation>
    </message>
    <message>
        <source>占空比:</source>
        <translation>Duty:</translation>
    </message>
    <message>
        <source>时间(1-10000):</source>
        <translation>Period (1–10000 ms)</translation>
    </message>
    <message>
        <source>ms</source>
        <translation>ms</translation>
    </message>
    <message>
        <source>On:</source>
        <translation>On:</translation>
    </message>
    <message>
        <source> ms</source>
        <translation> ms</translation>
    </message>
    <message>
        <source>Off:</source>
        <translation>Off:</translation>
    </message>
    <message>
        <source>通道 %1：“%2”未被接受：%3</source>
        <translation>Channel %1: “%2” not taken: %3</translation>
    </message>
    <message>
        <source>旋钮控制光强：光强由板卡上的旋钮设定</source>
        <translation>Knob control: the knob on the board sets the intensity</translation>
    </message>
    <message>
        <source>PWM 开启时由 PWM 控制通道；先关闭 PWM</source>
        <translation>PWM drives the channel while it is on; switch PWM off first</translation>
    </message>
    <message>
        <source>开启 PWM 时生效</source>
        <translation>takes effect when PWM is switched on</translation>
    </message>
</context>
<context>
    <name>CustomCheckBox</name>
    <message>
        <source>CheckBox</source>
        <translation>CheckBox</translation>
    </message>
</context>
<context>
    <name>DefaultsNotice</name>
    <message>
        <source> 0 </source>
        <translation>0</translation>
    </message>
    <message>
        <source>不使用</source>
        <translation>not in use</translation>
    </message>
    <message>
        <source>空名称</source>
        <translation>an empty name</translation>
    </message>
    <message>
        <source> 0 秒</source>
        <translation>0 s</translation>
    </message>
    <message>
        <source>序列“%1”</source>
        <translation>Sequence “%1”</translation>
    </message>
    <message>
        <source>第 %1 个序列</source>
        <translation>Sequence %1</translation>
    </message>
    <message>
        <source>缺少 %1，按%2处理</source>
        <translation>%1 missing, taken as %2</translation>
    </message>
    <message>
        <source>%1 的值不可用，按%2处理</source>
        <translation>%1 unusable, taken as %2</translation>
    </message>
    <message>
        <source>%1第 %2 步：</source>
        <translation>%1 step %2: </translation>
    </message>
    <message>
        <source>；</source>
        <translation>; </translation>
    </message>
    <message>
        <source>（共 %1 处）</source>
        <translation> (%1 in all)</translation>
    </message>
</context>
<context>
    <name>FileChooser</name>
    <message>
        <source>上一级</source>
        <translation>Up</translation>
    </message>
    <message>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>保存</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>HostControl</name>
    <message>
        <source>未知的板卡类型 %1</source>
        <translation>Unknown board type %1</translation>
    </message>
    <message>
        <source>未连接板卡</source>
        <translation>No board is connected</translation>
    </message>
    <message>
        <source>无法卸载板卡设备</source>
        <translation>Could not unload the board devices</translation>
    </message>
    <message>
        <source>序列正在运行，请先停止序列</source>
        <translation>A sequence is running; stop it first</translation>
    </message>
    <message>
        <source>板卡类型不符：%1</source>
        <translation>Wrong board type: %1</translation>
    </message>
    <message>
        <source>读不到板卡的通道数</source>
        <translation>the board&apos;s channel count cannot be read</translation>
    </message>
    <message>
        <source>板卡报告 %1 个通道</source>
        <translation>the board reports %1 channels</translation>
    </message>
    <message>
        <source>未执行 %1 条命令：板卡断开</source>
        <translation>%1 commands not carried out: the board was lost</translation>
    </message>
</context>
<context>
    <name>LanguageChoice</name>
    <message>
        <source>界面语言将在下次启动时生效</source>
        <translation>The language changes at the next start</translation>
    </message>
</context>
<context>
    <name>LogRoot</name>
    <message>
        <source>无法写入日志：%1 与 %2 都不可写，本次运行没有日志</source>
        <translation>Cannot write the log: neither %1 nor %2 is writable; this run has no log</translation>
    </message>
</context>
<context>
    <name>LoggerMode</name>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
</context>
<context>
    <name>NumberEntry</name>
    <message>
        <source>%1–%2</source>
        <translation>%1–%2</translation>
    </message>
    <message>
        <source>只能输入 %1 的数字</source>
        <translation>only a number %1</translation>
    </message>
    <message>
        <source>只能输入整数</source>
        <translation>whole numbers only</translation>
    </message>
    <message>
        <source>最多一位小数</source>
        <translation>at most one decimal</translation>
    </message>
    <message>
        <source>最多 %1 位小数</source>
        <translation>at most %1 decimals</translation>
    </message>
</context>
<context>
    <name>PortAccess</name>
    <message>
        <source>无权限：请将用户加入 dialout 组</source>
        <translation>No permission: add the user to the dialout group</translation>
    </message>
</context>
<context>
    <name>RunCheck</name>
    <message>
        <source>%1 %2 s 不在 0–%3 s 之内</source>
        <translation>%1 %2 s is not within 0–%3 s</translation>
    </message>
    <message>
        <source>通道 %1 不在 1–%2 之内</source>
        <translation>channel %1 is not within 1–%2</translation>
    </message>
    <message>
        <source>板卡无通道 %1</source>
        <translation>the board has no channel %1</translation>
    </message>
    <message>
        <source>等待时间</source>
        <translation>wait time</translation>
    </message>
    <message>
        <source>持续时间</source>
        <translation>on-time</translation>
    </message>
    <message>
        <source>未连接板卡</source>
        <translation>No board is connected</translation>
    </message>
    <message>
        <source>序列“%1”第 %2 步：%3</source>
        <translation>sequence “%1” step %2: %3</translation>
    </message>
    <message>
        <source>没有要切换的通道：每一步都未使用</source>
        <translation>nothing to switch: no step is used</translation>
    </message>
    <message>
        <source>光强 %1 不在 0–%2 之内</source>
        <translation>intensity %1 is not within 0–%2</translation>
    </message>
</context>
<context>
    <name>RunEngine</name>
    <message>
        <source>没有序列</source>
        <translation>No sequence</translation>
    </message>
</context>
<context>
    <name>RunLogText</name>
    <message>
        <source> (+%1 s, %2 ms late)</source>
        <translation> (+%1 s, %2 ms late)</translation>
    </message>
    <message>
        <source> (run stopped)</source>
        <translation> (run stopped)</translation>
    </message>
    <message>
        <source>Sequence %1 done: %2 steps carried out, lateness median %3 ms, largest %4 ms</source>
        <translation>Sequence %1 done: %2 steps carried out, lateness median %3 ms, largest %4 ms</translation>
    </message>
    <message>
        <source>、</source>
        <translation>, </translation>
    </message>
    <message>
        <source>，已关闭通道 %1</source>
        <translation>, channels switched off: %1</translation>
    </message>
    <message>
        <source>，板卡恢复后关闭通道 %1</source>
        <translation>, channels %1 are switched off when the board is back</translation>
    </message>
    <message>
        <source>，通道 %1 未能关闭</source>
        <translation>, channels not switched off: %1</translation>
    </message>
    <message>
        <source>通道 %1 在运行中被外部关闭</source>
        <translation>channel %1 was switched off outside the run</translation>
    </message>
    <message>
        <source>运行完成</source>
        <translation>Run completed</translation>
    </message>
    <message>
        <source>运行已由操作员停止</source>
        <translation>Run stopped by the operator</translation>
    </message>
    <message>
        <source>全部关闭：运行已停止</source>
        <translation>All off: run stopped</translation>
    </message>
    <message>
        <source>未启动：%1</source>
        <translation>Not started: %1</translation>
    </message>
    <message>
        <source>；运行中止</source>
        <translation>; run aborted</translation>
    </message>
    <message>
        <source>板卡恢复：已关闭运行留下的通道 %1</source>
        <translation>Board back: switched off channels %1 left lit by the run</translation>
    </message>
    <message>
        <source>板卡断开，运行中止%1：%2</source>
        <translation>Board lost, run aborted%1: %2</translation>
    </message>
</context>
<context>
    <name>SequenceCtrlItem</name>
    <message>
        <source>循环序列控制</source>
        <translation>Sequence control</translation>
    </message>
    <message>
        <source>序列设置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>启动序列</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>停止序列</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>循环执行</source>
        <translation>Loop</translation>
    </message>
    <message>
        <source>循环序列列表</source>
        <translation>Sequence list</translation>
    </message>
    <message>
        <source>序列运行日志</source>
        <translation>Sequence run log</translation>
    </message>
    <message>
        <source>进度</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>清空</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>导出日志</source>
        <translation>Save log</translation>
    </message>
    <message>
        <source>文本文件 (*.txt)</source>
        <translation>Text files (*.txt)</translation>
    </message>
    <message>
        <source>导出失败：</source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>没有选择文件</source>
        <translation>No file chosen</translation>
    </message>
</context>
<context>
    <name>SequenceEditDlg</name>
    <message>
        <source>序列编辑</source>
        <translation>Sequence editor</translation>
    </message>
    <message>
        <source>导入失败：</source>
        <translation>Import failed: </translation>
    </message>
    <message>
        <source>导出失败：</source>
        <translation>Export failed: </translation>
    </message>
    <message>
        <source>光强:</source>
        <translation>Intensity:</translation>
    </message>
    <message>
        <source>添加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>序列</source>
        <translation>Sequence </translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>导入</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>打开文件</source>
        <translation>Open file</translation>
    </message>
    <message>
        <source>导出</source>
        <translation>Export</translation>
    </message>
    <message>
        <source>另存为</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>JSON 文件 (*.json)</source>
        <translation>JSON files (*.json)</translation>
    </message>
    <message>
        <source>%1（板卡无此通道）</source>
        <translation>%1 (not on this board)</translation>
    </message>
    <message>
        <source>删除序列</source>
        <translation>Delete sequence</translation>
    </message>
    <message>
        <source>删除序列“%1”？</source>
        <translation>Delete sequence “%1”?</translation>
    </message>
    <message>
        <source>光强“%1”未被接受：%2</source>
        <translation>Intensity “%1” not taken: %2</translation>
    </message>
    <message>
        <source>先等待</source>
        <translation>Wait</translation>
    </message>
    <message>
        <source>秒，再点亮</source>
        <translation>s, then light for</translation>
    </message>
    <message>
        <source>秒</source>
        <translation>s</translation>
    </message>
    <message>
        <source>导入序列</source>
        <translation>Import sequences</translation>
    </message>
    <message>
        <source>编辑器中已有序列：用文件中的序列替换它们，还是追加在后面？</source>
        <translation>The editor holds sequences: replace them with the file&apos;s, or append the file&apos;s after them?</translation>
    </message>
    <message>
        <source>替换</source>
        <translation>Replace</translation>
    </message>
    <message>
        <source>追加</source>
        <translation>Append</translation>
    </message>
    <message>
        <source>没有选择文件</source>
        <translation>No file chosen</translation>
    </message>
    <message>
        <source>正在读取文件…</source>
        <translation>Reading the file…</translation>
    </message>
    <message>
        <source>正在导入：%1 / %2 个序列</source>
        <translation>Importing: %1 of %2 sequences</translation>
    </message>
</context>
<context>
    <name>SequenceFile</name>
    <message>
        <source>无法写入文件 %1：%2</source>
        <translation>Could not write the file %1: %2</translation>
    </message>
    <message>
        <source>无法打开文件 %1：%2</source>
        <translation>Could not open the file %1: %2</translation>
    </message>
    <message>
        <source>%1 超过序列文件的上限 %2 MiB</source>
        <translation>%1 is over the sequence file limit of %2 MiB</translation>
    </message>
    <message>
        <source>超过序列文件的上限 %1 MiB</source>
        <translation>the text is over the sequence file limit of %1 MiB</translation>
    </message>
    <message>
        <source>%1 不是序列文件（%2）</source>
        <translation>%1 is not a sequence file (%2)</translation>
    </message>
    <message>
        <source>%1 中没有序列</source>
        <translation>%1 holds no sequences</translation>
    </message>
</context>
<context>
    <name>SequenceJson</name>
    <message>
        <source>需要 JSON 数组</source>
        <translation>a JSON array is needed</translation>
    </message>
    <message>
        <source>第 %1 个序列不是数组</source>
        <translation>sequence %1 is not an array</translation>
    </message>
    <message>
        <source>第 %1 个序列的第 %2 步不是步骤对象</source>
        <translation>step %2 of sequence %1 is not a step object</translation>
    </message>
    <message>
        <source>第 %1 行第 %2 列</source>
        <translation>line %1, column %2</translation>
    </message>
    <message>
        <source>对象没有结束</source>
        <translation>the object is not closed</translation>
    </message>
    <message>
        <source>缺少冒号</source>
        <translation>a colon is missing</translation>
    </message>
    <message>
        <source>数组没有结束</source>
        <translation>the array is not closed</translation>
    </message>
    <message>
        <source>缺少逗号</source>
        <translation>a comma is missing</translation>
    </message>
    <message>
        <source>不是 JSON 值</source>
        <translation>not a JSON value</translation>
    </message>
    <message>
        <source>文本在数字中途结束</source>
        <translation>the text ends within a number</translation>
    </message>
    <message>
        <source>数字无法表示</source>
        <translation>not a number JSON can carry</translation>
    </message>
    <message>
        <source>转义序列无效</source>
        <translation>an invalid escape sequence</translation>
    </message>
    <message>
        <source>不是 UTF-8</source>
        <translation>not UTF-8</translation>
    </message>
    <message>
        <source>字符串没有结束</source>
        <translation>the string is not closed</translation>
    </message>
    <message>
        <source>缺少对象</source>
        <translation>an object is missing</translation>
    </message>
    <message>
        <source>嵌套过深</source>
        <translation>nested too deeply</translation>
    </message>
    <message>
        <source>文件过大</source>
        <translation>the file is too large</translation>
    </message>
    <message>
        <source>数组之后还有内容</source>
        <translation>more text after the array</translation>
    </message>
    <message>
        <source>文件是空的</source>
        <translation>the file is empty</translation>
    </message>
    <message>
        <source>%1：%2</source>
        <translation>%1: %2</translation>
    </message>
</context>
<context>
    <name>SequenceSession</name>
    <message>
        <source>上次的序列无法读取：%1</source>
        <translation>The last session&apos;s sequences cannot be read: %1</translation>
    </message>
    <message>
        <source>上次的序列无法读取，文件已另存为 %1：%2</source>
        <translation>The last session&apos;s sequences cannot be read; the file was set aside as %1: %2</translation>
    </message>
    <message>
        <source>序列无法保存：%1</source>
        <translation>The sequences cannot be kept: %1</translation>
    </message>
</context>
<context>
    <name>SequenceTimeline</name>
    <message>
        <source>显示全部</source>
        <translation>Show all</translation>
    </message>
    <message>
        <source>导出时间线</source>
        <translation>Export timeline</translation>
    </message>
    <message>
        <source>PNG 图像 (*.png)</source>
        <translation>PNG image (*.png)</translation>
    </message>
</context>
<context>
    <name>TimelineItem</name>
    <message>
        <source>导出失败：无法写入文件 %1：%2</source>
        <translation>Export failed: cannot write the file %1: %2</translation>
    </message>
    <message>
        <source>通道 %1</source>
        <translation>Channel %1</translation>
    </message>
    <message>
        <source>板卡无此通道</source>
        <translation>Not on the board</translation>
    </message>
    <message>
        <source>序列“%1”第 %2 步：通道 %3，光强 %4%，%5 s 开，%6 s 关</source>
        <translation>Sequence “%1” step %2: channel %3, intensity %4%, on at %5 s, off at %6 s</translation>
    </message>
    <message>
        <source>开</source>
        <translation>on</translation>
    </message>
    <message>
        <source>关</source>
        <translation>off</translation>
    </message>
    <message>
        <source>序列“%1”第 %2 步%3失败：%4</source>
        <translation>Sequence “%1” step %2 %3 failed: %4</translation>
    </message>
    <message>
        <source>序列“%1”第 %2 步%3：%4 s，晚 %5 ms</source>
        <translation>Sequence “%1” step %2 %3: %4 s, %5 ms late</translation>
    </message>
</context>
<context>
    <name>main</name>
    <message>
        <source>连接</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>连接失败：</source>
        <translation>Connection failed: </translation>
    </message>
    <message>
        <source>断开</source>
        <translation>Disconnect</translation>
    </message>
    <message>
        <source>串口控制光强</source>
        <translation>Serial control</translation>
    </message>
    <message>
        <source>断开失败：</source>
        <translation>Disconnect failed: </translation>
    </message>
    <message>
        <source>旋钮控制光强</source>
        <translation>Knob control</translation>
    </message>
    <message>
        <source>与板卡的连接已断开，正在重新连接…</source>
        <translation>Lost the connection to the board; reconnecting…</translation>
    </message>
    <message>
        <source>全部关闭</source>
        <translation>All off</translation>
    </message>
    <message>
        <source>退出或断开时全部关闭</source>
        <translation>All off on exit or disconnect</translation>
    </message>
    <message>
        <source>LED 光源</source>
        <translation>LED board</translation>
    </message>
    <message>
        <source>激光控制板</source>
        <translation>Laser board</translation>
    </message>
    <message>
        <source>关于</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Lucivo %1：多通道 LED 与激光光源控制</source>
        <translation>Lucivo %1: multi-channel LED and laser light control</translation>
    </message>
</context>
</TS>
